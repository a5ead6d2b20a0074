// Cost of spilling: a recording's blocks written to its spill file in order
// and read back newest first, as the stacks do it, against a plain memory
// copy of the same bytes out to a buffer of the file's size and back, timed
// in the same iterations (counter x_memcpy). The blocks are the gradient
// stack's window at the default size (5000 entries of 48 bytes); the argument
// is the number of blocks (220 is the growth objective in scalar form at
// n = 10^5). Both after the file has been written once, as in every
// evaluation of a fit but the first:
// - ThroughTheMapping: the engine's transfers (engine/spill_mapping.hpp);
// - ByWriteAndRead: one pwrite and one pread call a block.
// The file lives where the engine puts it (ADTMP): the working directory
// unless set.
#include <benchmark/benchmark.h>

#include <fvar.hpp>

#include <chrono>
#include <cstring>
#include <unistd.h>
#include <vector>

#include "engine/spill_mapping.hpp"
#include "engine/temp_file.hpp"

namespace {

constexpr std::size_t block = 5000 * 48;

using clock_type = std::chrono::steady_clock;
double seconds(clock_type::duration d) { return std::chrono::duration<double>(d).count(); }

template <class Transfers>
void spill_against_memcpy(benchmark::State& state, Transfers transfers) {
  const std::size_t blocks = static_cast<std::size_t>(state.range(0));
  std::vector<char> window(block, 1), copy_target(blocks * block, 2);
  const int fd = create_temp_file(temp_file_name("ADTMP", "spillbench"));
  if (fd < 0) {
    state.SkipWithError("cannot create the spill file");
    return;
  }
  {
    spill_mapping mapping;
    for (int warm = 0; warm < 2; ++warm) transfers(mapping, fd, window.data(), blocks);
    double spill_seconds = 0, copy_seconds = 0;
    for (auto _ : state) {
      const auto t0 = clock_type::now();
      transfers(mapping, fd, window.data(), blocks);
      const auto t1 = clock_type::now();
      for (std::size_t k = 0; k < blocks; ++k) std::memcpy(copy_target.data() + k * block, window.data(), block);
      for (std::size_t k = blocks; k-- > 0;) std::memcpy(window.data(), copy_target.data() + k * block, block);
      benchmark::DoNotOptimize(window.data());
      benchmark::ClobberMemory();
      const auto t2 = clock_type::now();
      spill_seconds += seconds(t1 - t0);
      copy_seconds += seconds(t2 - t1);
      state.SetIterationTime(seconds(t1 - t0));
    }
    if (copy_seconds > 0) state.counters["x_memcpy"] = spill_seconds / copy_seconds;
  }
  close_temp_file(fd);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * 2 * blocks * block));
}

void BM_SpillThroughTheMapping(benchmark::State& state) {
  spill_against_memcpy(state, [](spill_mapping& m, int fd, char* window, std::size_t blocks) {
    for (std::size_t k = 0; k < blocks; ++k) m.write_at(fd, window, block, static_cast<off_t>(k * block));
    for (std::size_t k = blocks; k-- > 0;) m.read_at(fd, window, block, static_cast<off_t>(k * block));
  });
}

void BM_SpillByWriteAndRead(benchmark::State& state) {
  spill_against_memcpy(state, [](spill_mapping&, int fd, char* window, std::size_t blocks) {
    for (std::size_t k = 0; k < blocks; ++k) {
      benchmark::DoNotOptimize(::pwrite(fd, window, block, static_cast<off_t>(k * block)));
    }
    for (std::size_t k = blocks; k-- > 0;) {
      benchmark::DoNotOptimize(::pread(fd, window, block, static_cast<off_t>(k * block)));
    }
  });
}

}  // namespace

BENCHMARK(BM_SpillThroughTheMapping)->Arg(10)->Arg(220)->UseManualTime();
BENCHMARK(BM_SpillByWriteAndRead)->Arg(10)->Arg(220)->UseManualTime();

BENCHMARK_MAIN();
