#include <cstdio>

int main() { std::puts("murattal"); return 0; }
