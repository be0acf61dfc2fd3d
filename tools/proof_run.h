#pragma once

// The command line the proof programs share, and their timing.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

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
