// Where the program does its work side by side, and from what size on: every threshold and
// every count of threads in one place, each with the measurement that set it. The counts
// follow the CPUs this process may use (platform::UsableCpus), never the machine's: under
// `taskset -c 0` nothing starts a thread that would only take turns with the main one (the one
// thread there, Windows' early flush, waits for the disk instead: see "the disk" below).
//
// Measured with bench/compare.sh and the Google Benchmark cases on the 15-CPU build machine,
// natively and under Wine, on generated drawings of 10,000 to 1,000,000 entities (51 MB).
//
// Every pool is the main thread and one worker fewer than the CPUs (at most three): where the
// workers fall behind, the thread that waits for them does a share of their work (reading
// ahead, number lines), so that with two CPUs both stay busy. Under `taskset -c 0,1` that
// measured 0.98-1.07 times the pools of three workers each that the program started before
// whatever the CPUs; one worker without that help measured 1.1-1.2 times.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace platform::tuning {

// Whether waking a thread that waits for work is a call into the system that costs as much as
// a good deal of the work itself: on Windows it goes through the kernel, and under Wine, where
// the product is tested, through the Wine server (each wake-up some 10-50 µs there). Threads
// there hand each other larger pieces.
#ifdef _WIN32
inline constexpr bool kCostlyWakeUps = true;
#else
inline constexpr bool kCostlyWakeUps = false;
#endif

// ---- reading

// A file from this size on is read in pieces, and checked in parts, side by side, by up to
// kMostParts threads: below a few megabytes one read ends before the threads have started;
// more than four gained nothing (the copying is bound by memory).
inline constexpr std::size_t kPartsFrom = std::size_t{4} << 20;
inline constexpr unsigned kMostParts = 4;
inline unsigned Parts(unsigned cpus) { return std::min(cpus, kMostParts); }

// A text from this size on is read ahead: blocks of about kAheadBlock bytes are split and their
// numbers read by up to kMostAheadWorkers threads while the main thread reads the block before
// into the model (reading 1,000,000 entities takes some 170 ms so, bound by that thread). Below
// 2 MB the text is read before the threads have started; blocks of 64 KB keep the memory in
// flight at a few hundred kilobytes; a fourth worker gained nothing, the main thread being the
// bound.
inline constexpr std::size_t kAheadFrom = std::size_t{2} << 20;
inline constexpr std::size_t kAheadBlock = std::size_t{64} << 10;
inline constexpr unsigned kMostAheadWorkers = 3;
inline unsigned AheadWorkers(unsigned cpus) {
  return cpus < 2 ? 0 : std::min(cpus - 1, kMostAheadWorkers);
}

// ---- writing

// From this many entities on, the walk hands its lines of numbers to up to kMostNumberWorkers
// threads (the walk of 1,000,000 entities then takes some 150 ms); a small drawing is done
// before a thread would have started. Five workers gained some 25 ms in the walk and
// nothing in the whole run (the writing thread then lags), with more wake-ups under Wine.
inline constexpr int32_t kNumberWorkersFrom = 20000;
inline constexpr int kMostNumberWorkers = 3;
inline int NumberWorkers(unsigned cpus) {
  return cpus < 2 ? 0 : std::min(static_cast<int>(std::min(cpus, 64u)) - 1, kMostNumberWorkers);
}
// Lines of numbers per block handed over: 1,024 keep the memory in flight small; where waking a
// thread is costly, 4,096 (fewer wake-ups: under Wine one thread was faster than three workers
// with blocks of 1,024).
inline constexpr std::size_t kNumberBlock = kCostlyWakeUps ? 4096 : 1024;

// From this many entities on, and beside the number workers, the result is written to the
// hand-over file's temporary file while the walk goes on (the save then takes some 10 ms
// instead of 100; the whole run 8-17 % faster on all CPUs).
inline constexpr int32_t kResultAheadFrom = 100000;
// Its thread wakes once this many more lines are final, and reads them in runs of kResultRun
// (so that moving the buffer never waits long).
inline constexpr std::size_t kResultWakeAfter = 8192;
inline constexpr std::size_t kResultRun = 256;
// Every file is encoded into pieces of this size, each handed to the disk at once, so that a
// result of millions of lines never needs its bytes all at once; writing on a second thread
// with two pieces taking turns gained nothing (after the walk what is left is the disk).
inline constexpr std::size_t kWritePiece = std::size_t{256} << 10;

// ---- the disk

// No thread waits for the disk beside the run on POSIX, on any count of CPUs. Measured on
// 1,000,000 entities (51 MB), 12 interleaved rounds against builds without each, under
// `taskset -c 0` and on all 15 CPUs: a thread that flushed the temporary file every 8 MB while
// the rest was made gave a median of 1.03 (one CPU) and 0.98 (all) of the time without it
// (rounds 0.77-1.33), as each piece is handed to the disk as soon as it is written
// (sync_file_range) and the flush before the move finds little left; a thread that dropped the
// replaced old file's last descriptor, so that its blocks were freed beside the run, gave 1.00
// and 1.05. Neither bought anything, so neither is there.
//
// On Windows, which has no such hand-over of each piece, a file written through a temporary file
// is flushed by a thread of its own every kEarlyFlushStep bytes once it passes that size, so that
// the flush before the move finds only the last few megabytes left. It starts on one CPU too:
// it waits for the disk and does not take turns with the main thread. Kelvo.exe under Wine on
// 1,000,000 entities, from Enter to the end, interleaved rounds against a build without it: a
// median of 0.79 of the time without it on all 15 CPUs (8 rounds, 0.59-1.10), 0.83 under
// `taskset -c 0` (8 rounds, 0.44-1.71).
inline constexpr std::size_t kEarlyFlushStep = std::size_t{8} << 20;

}  // namespace platform::tuning
