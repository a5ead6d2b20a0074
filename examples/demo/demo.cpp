// Small example: prints the engine's default settings.
#include <fvar.hpp>

#include <cstdio>

int main() {
  std::printf("gradient stack buffer: %ld entries\n", gradient_structure::GRADSTACK_BUFFER_SIZE);
  std::printf("derivative-information buffer: %ld bytes\n", gradient_structure::CMPDIF_BUFFER_SIZE);
  std::printf("scalar slots: %d\n", gradient_structure::MAX_DLINKS);
  return 0;
}
