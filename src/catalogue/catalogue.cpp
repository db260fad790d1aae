/*
 * Turns a build-time table of groups and file stems into the parallel vectors of Globals, then
 * answers questions about a song index from them. Registration runs from define_all_songs through
 * artist_add to define_song, with the shared counters handing out the next song and group numbers.
 * Each group ends up with a half-open range of consecutive song indices, and the song lookups
 * search those ranges, giving -1 or empty text when none matches.
 */
#include "catalogue/catalogue.h"

#include <array>
#include <charconv>

#include "text/shaper.h"

namespace murattal {

namespace {

struct GroupDef {
  std::string_view name;
  std::string_view folder;
  int archive_size;
  std::string_view stems;  // three-digit stems, one after another
};

// Registration order fixes the song indices that favourites and playlists store.
constexpr std::array<GroupDef, kGroupCount> kGroups{{
    {"مجموعة السور الاولى", "part1", 31312523,
     "001093094095097099100101102103104105106107108109110111112113114"},
    {"مجموعة السور الثانية", "part2", 139715214,
     "052053054061062063064065066067068069070071072073074075076077078079080081082083084085086"
     "087088089090091092096098"},
    {"مجموعة السور الثالثة", "part3", 341989418,
     "015031032035036038041042044045046047048049050051055056057058059060"},
}};

// Ordered by sura number, so number n stands at index n - 1; an entry moved or left out would
// shift the names after it.
constexpr std::array<std::string_view, 114> kSuraNames{
    "الفاتحة", "البقرة", "ال عمران", "النساء", "المائدة", "الانعام", "الاعراف", "الانفال",
    "التوبة", "يونس", "هود", "يوسف", "الرعد", "ابراهيم", "الحجر", "النحل",
    "الاسراء", "الكهف", "مريم", "طه", "الانبياء", "الحج", "المؤمنون", "النور",
    "الفرقان", "الشعراء", "النمل", "القصص", "العنكبوت", "الروم", "لقمان", "السجدة",
    "الاحزاب", "سبا", "فاطر", "يس", "الصافات", "ص", "الزمر", "غافر",
    "فصلت", "الشورئ", "الزخرف", "الدخان", "الجاثية", "الاحقاف", "محمد", "الفتح",
    "الحجرات", "ق", "الذاريات", "الطور", "النجم", "القمر", "الرحمن", "الواقعة",
    "الحديد", "المجادلة", "الحشر", "الممتحنة", "الصف", "الجمعة", "المنافقون", "التغابن",
    "الطلاق", "التحريم", "الملك", "القلم", "الحاقة", "المعارج", "نوح", "الجن",
    "المزمل", "المدثر", "القيامة", "الانسان", "المرسلات", "النبا", "النازعات", "عبس",
    "التكوير", "الانفطار", "المطففين", "الانشقاق", "البرج", "الطارق", "الاعلى", "الغاشية",
    "الفجر", "البلد", "الشمس", "الليل", "الضحى", "الشرح", "التين", "العلق",
    "القدر", "البينة", "الزلزلة", "العاديات", "القارعة", "التكاثر", "العصر", "الهمزة",
    "الفيل", "قريش", "الماعون", "الكوثر", "الكافرون", "النصر", "المسد", "الاخلاص",
    "الفلق", "الناس",
};

constexpr int kStemLength = 3;

// The group holding a song: the first whose range contains it, -1 for none.
int find_group(const Globals& g, int song) {
  // The end is exclusive. The table yields the ranges 0 to 21, 21 to 58 and 58 to 80, so song 21
  // belongs to group 1, not group 0.
  for (int group = 0; group < static_cast<int>(g.songer_i_start.size()); ++group)
    if (g.songer_i_start[group] <= song && song < g.songer_i_end[group]) return group;
  return -1;
}

// Only ever lengthens the vector, so entries already registered keep their values.
template <typename T>
void grow_to(std::vector<T>& v, int index) {
  if (static_cast<int>(v.size()) <= index) v.resize(index + 1);
}

void replace_all(std::string& s, std::string_view from, std::string_view to) {
  // The search resumes after the inserted text, so a replacement that contains `from` is not
  // replaced again.
  for (auto pos = s.find(from); pos != std::string::npos; pos = s.find(from, pos + to.size()))
    s.replace(pos, from.size(), to);
}

}  // namespace

// Resets the group counter but not the song counter: the caller sets `c.i` to 0 first, as
// start_op_create does. Otherwise the songs would be registered at higher indices than the stored
// favourites and playlists expect.
void define_all_songs(Globals& g, CatalogueCounters& c) {
  c.songer = 0;
  for (const GroupDef& def : kGroups)
    artist_add(g, c, c.songer, def.archive_size, utf8_support(def.name), std::string(def.folder));
  g.max_artist = c.songer;
}

void artist_add(Globals& g, CatalogueCounters& c, int group, int file_size,
                std::string display_name, std::string folder) {
  grow_to(g.songer_i_start, group);
  grow_to(g.songer_i_end, group);
  grow_to(g.artist_selected_name, group);
  grow_to(g.fileSize, group);
  grow_to(g.foldername, group);
  // The range opens at the next free index and closes at whatever the counter has reached after
  // the loop, so nothing else may register songs in between.
  g.songer_i_start[group] = c.i;
  // A group past the table gets no stems, hence an empty range that no song index can match.
  const std::string_view stems =
      group >= 0 && group < kGroupCount ? kGroups[group].stems : std::string_view();
  // Takes three characters at a time: "001093" registers "001.ogg" and then "093.ogg". A tail
  // shorter than a stem is ignored.
  for (std::size_t at = 0; at + kStemLength <= stems.size(); at += kStemLength)
    define_song(g, c, c.i, std::string(stems.substr(at, kStemLength)) + ".ogg");
  g.songer_i_end[group] = c.i;
  g.artist_selected_name[group] = std::move(display_name);
  g.fileSize[group] = file_size;
  g.foldername[group] = std::move(folder);
  ++c.songer;
}

// Advances `c.i` by one whatever `song` is, so callers pass `c.i` itself to keep indices and
// ranges in step.
void define_song(Globals& g, CatalogueCounters& c, int song, std::string_view file_name) {
  grow_to(g.song_audio_path, song);
  grow_to(g.song_audio_name_for_search, song);
  grow_to(g.song_audio_name, song);
  g.song_audio_path[song] = std::string(file_name);
  std::string stem(file_name);
  replace_all(stem, "_", " ");
  replace_all(stem, ".ogg", "");
  const std::string name(get_sura_name(stem));
  // Two forms are kept: the shaped one for display, and the plain one for search and for text that
  // leaves the app.
  g.song_audio_name[song] = utf8_support(name);
  g.song_audio_name_for_search[song] = name;
  ++c.i;
}

std::string_view get_sura_name(std::string_view stem) {
  int number = 0;
  const auto [end, ec] = std::from_chars(stem.data(), stem.data() + stem.size(), number);
  // The whole stem must be a number from 1 to 114: "12a" stops before its end, an empty stem fails
  // to parse, and "115" is out of range. Leading zeros are accepted, so "001" gives 1 and the name
  // at index 0.
  if (ec != std::errc{} || end != stem.data() + stem.size() || number < 1 ||
      number > static_cast<int>(kSuraNames.size()))
    return {};
  return kSuraNames[number - 1];
}

// Being below `max_artist` is not enough to index the tables, as they are separate vectors; each
// one's length is checked too.
bool valid_group(const Globals& g, int group) {
  const auto within = [group](const auto& table) { return group < static_cast<int>(table.size()); };
  return group >= 0 && group < g.max_artist && within(g.songer_i_start) && within(g.songer_i_end) &&
         within(g.artist_selected_name) && within(g.foldername) && within(g.fileSize);
}

int get_current_artist(const Globals& g, int song) { return find_group(g, song); }

std::string artist_get_folder(const Globals& g, int song) {
  const int group = find_group(g, song);
  return group < 0 ? std::string() : g.foldername[group];
}

std::string get_artist_name(const Globals& g, int song) {
  const int group = find_group(g, song);
  return group < 0 ? std::string() : g.artist_selected_name[group];
}

std::string sura_name_text(const Globals& g, int song) {
  // The group test comes first because it also rejects negative indices; the size test then covers
  // a name table shorter than the ranges.
  if (find_group(g, song) < 0 || song >= static_cast<int>(g.song_audio_name_for_search.size())) return {};
  return g.song_audio_name_for_search[song];
}

std::string group_name_text(const Globals& g, int song) {
  // Read from the build's table because Globals holds only the shaped name, hence the extra bound
  // on the group number.
  const int group = find_group(g, song);
  return group < 0 || group >= kGroupCount ? std::string() : std::string(kGroups[group].name);
}

std::string song_path(const Globals& g, int song) {
  const int group = find_group(g, song);
  if (group < 0 || song >= static_cast<int>(g.song_audio_path.size())) return {};
  // Song 21, the first of the second group, gives "part2/052.ogg".
  return g.foldername[group] + "/" + g.song_audio_path[song];
}

}  // namespace murattal
