#pragma once

// The command line the proof programs share, and their timing.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Runs the proof the command line asks for: the exhaustive one without
// arguments (on every hardware thread), a sample with --sample COUNT SEED.
// Gives its counts and its time in seconds, or nothing, after a usage line,
// for any other command line.
template <class Counts, class Sample, class Exhaustive>
std::optional<std::pair<Counts, double>> runChosenProof(int argc, char** argv, const char* name, Sample sample,
                                                        Exhaustive exhaustive) {
  const auto start = std::chrono::steady_clock::now();
  Counts counts;
  if (argc == 4 && std::string(argv[1]) == "--sample") {
    counts = sample(std::strtoull(argv[2], nullptr, 10), std::strtoull(argv[3], nullptr, 10));
  } else if (argc == 1) {
    counts = exhaustive(std::max(1u, std::thread::hardware_concurrency()));
  } else {
    std::fprintf(stderr, "usage: %s [--sample COUNT SEED]\n", name);
    return std::nullopt;
  }
  return std::pair{counts, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
}

// Runs work(thread, counts) on `threads` threads, each into Counts of its
// own, and gives their sum (Counts::add).
template <class Counts, class Work>
Counts countOnThreads(unsigned threads, Work work) {
  std::vector<Counts> perThread(threads);
  std::vector<std::thread> workers;
  for (unsigned t = 0; t < threads; ++t) workers.emplace_back([&, t] { work(t, perThread[t]); });
  for (std::thread& w : workers) w.join();
  Counts total;
  for (const Counts& c : perThread) total.add(c);
  return total;
}

// The sampled proofs' command line: COUNT_NAME N (--count unless the proof
// names its count otherwise), --seed S, --threads T, and any of the proof's
// own flags, from argv[first] on, in any order. Nothing else is taken.
struct ProofOptions {
  std::uint64_t count;
  std::uint64_t seed;
  unsigned threads;
};
struct ProofFlag {
  const char* name;
  bool* set;
};
inline bool readProofOptions(int argc, char** argv, ProofOptions& options, std::initializer_list<ProofFlag> flags = {},
                             const char* countName = "--count", int first = 1) {
  for (int i = first; i < argc; ++i) {
    const std::string option = argv[i];
    const ProofFlag* flag =
        std::find_if(flags.begin(), flags.end(), [&](const ProofFlag& f) { return option == f.name; });
    if (flag != flags.end()) {
      *flag->set = true;
    } else if (i + 1 < argc && option == countName) {
      options.count = std::strtoull(argv[++i], nullptr, 10);
    } else if (i + 1 < argc && option == "--seed") {
      options.seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (i + 1 < argc && option == "--threads") {
      options.threads = std::max(1u, static_cast<unsigned>(std::strtoul(argv[++i], nullptr, 10)));
    } else {
      return false;
    }
  }
  return true;
}
