// The engine's inbox: events from worker threads arrive whole, in order, once
// per frame; the progress of a request or an unpacking waits at most once.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "app/app.h"

namespace murattal {
namespace {

int http_id(const Event& e) { return std::get<HttpEvent>(e).id; }

TEST(Inbox, ProgressOfARequestWaitsOnceOtherEventsKeepTheirOrder) {
  Inbox in;
  in.post(HttpEvent{1, HttpEvent::kInProgress, 1, 10, "a", {}});
  in.post(HttpEvent{2, HttpEvent::kInProgress, 1, 10, "b", {}});
  in.post(ResumeEvent{});
  in.post(HttpEvent{1, HttpEvent::kInProgress, 5, 10, "a", {}});  // replaces the first, in its place
  in.post(HttpEvent{2, HttpEvent::kFinished, 10, 10, "b", {}});
  in.post(HttpEvent{2, HttpEvent::kInProgress, 9, 10, "b", {}});  // after a finished one: kept apart
  in.post(UnzipEvent{1, UnzipEvent::kInProgress, 10, 40});
  in.post(UnzipEvent{1, UnzipEvent::kInProgress, 20, 40});  // the unpacking's progress waits once too
  in.post(UnzipEvent{1, UnzipEvent::kFinished, 40, 40, 3});
  const auto events = in.take();
  ASSERT_EQ(events.size(), 7u);
  EXPECT_EQ(http_id(events[0]), 1);
  EXPECT_EQ(std::get<HttpEvent>(events[0]).done, 5);
  EXPECT_EQ(http_id(events[1]), 2);
  EXPECT_TRUE(std::holds_alternative<ResumeEvent>(events[2]));
  EXPECT_EQ(std::get<HttpEvent>(events[3]).status, HttpEvent::kFinished);
  EXPECT_EQ(std::get<HttpEvent>(events[4]).done, 9);
  EXPECT_EQ(std::get<UnzipEvent>(events[5]).written, 20);
  EXPECT_EQ(std::get<UnzipEvent>(events[6]).extracted, 3);
  EXPECT_TRUE(in.take().empty());
  in.post(HttpEvent{1, HttpEvent::kInProgress, 6, 10, "a", {}});  // a new frame: waits again
  EXPECT_EQ(in.take().size(), 1u);
}

// The wake comes once the event waits and the lock is free: a frame thread woken
// by it finds the event, and may take at once.
TEST(Inbox, WakesOnceThePostedEventWaits) {
  std::deque<Event> found;
  int wakes = 0;
  Inbox* inbox = nullptr;
  Inbox in([&] {
    ++wakes;
    for (Event& e : inbox->take()) found.push_back(std::move(e));
  });
  inbox = &in;
  in.post(ResumeEvent{});
  in.post(HttpEvent{1, HttpEvent::kInProgress, 1, 10, "a", {}});
  in.post_unzip(UnzipEvent{1, UnzipEvent::kFinished, 0, 0, 3});
  EXPECT_EQ(wakes, 3);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<ResumeEvent>(found[0]));
  EXPECT_EQ(std::get<UnzipEvent>(found[2]).extracted, 3);
}

TEST(Inbox, WorkersPostWhileTheFrameThreadTakes) {
  Inbox in;
  constexpr int kWorkers = 4, kEach = 2000;
  std::atomic<int> done{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w)
    workers.emplace_back([&in, &done, w] {
      for (int k = 0; k < kEach; ++k) in.post(UnzipEvent{w, UnzipEvent::kFinished, 0, 0, k});
      ++done;
    });
  std::vector<int> next(kWorkers, 0);
  int seen = 0;
  // Takes until every worker has finished and one more take finds nothing left,
  // so a lost event fails the count instead of hanging the test.
  for (bool last = false; !last;) {
    last = done == kWorkers;
    for (const Event& e : in.take()) {
      const auto& u = std::get<UnzipEvent>(e);
      EXPECT_EQ(u.extracted, next[u.id]++);  // each worker's events in the order posted
      ++seen;
    }
  }
  for (auto& t : workers) t.join();
  EXPECT_EQ(seen, kWorkers * kEach);
  EXPECT_TRUE(in.take().empty());
}

}  // namespace
}  // namespace murattal
