# `make test` builds both deliverable modes and runs every test on the safe
# build plus the smoke set on the optimised build, then runs every test again
# on a safe build checked by the address and undefined-behaviour sanitizers
# (build/asan), and ends with a short run of each fuzz target (fuzz-smoke);
# `make fuzz` runs each for FUZZ_SECONDS. `make run` builds only the example
# program and the libraries it links, in the optimised mode, and runs it on
# its data in a scratch directory (build/opt/run), so the files it writes stay
# out of the tree. Both first make sure the required Debian packages are
# there (deps).
JOBS ?= $(shell nproc)
SAFE_DIR := build/safe
OPT_DIR := build/opt
ASAN_DIR := build/asan
RUN_DIR := $(OPT_DIR)/run
OPT_CONFIGURE := cmake -S . -B $(OPT_DIR) -DMORVIL_SAFE_BUILD=OFF -DMORVIL_SANITIZE=OFF -DCMAKE_BUILD_TYPE=Release

.PHONY: test run safe opt asan clean deps

# The Debian packages every build needs: the compilers, CMake, pkg-config
# (the installed package's test builds a model with it), GoogleTest,
# Google Benchmark and Open MPI (the parallel tests run under its mpirun; as
# root they set Open MPI's allow-run-as-root variables themselves). When one
# is missing, root gets it installed; anyone else gets the one apt-get line
# to run. A machine without dpkg is not checked.
REQUIRED_PACKAGES := g++ cmake pkg-config libgtest-dev libgmock-dev libbenchmark-dev libopenmpi-dev openmpi-bin

deps:
	@command -v dpkg-query >/dev/null 2>&1 || exit 0; \
	missing=""; \
	for p in $(REQUIRED_PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "ok installed" || missing="$$missing $$p"; \
	done; \
	[ -z "$$missing" ] && exit 0; \
	if [ "$$(id -u)" = 0 ]; then \
	  echo "Installing:$$missing"; \
	  apt-get update && apt-get install -y --no-install-recommends $$missing; \
	else \
	  echo "Missing packages; run:"; \
	  echo "  sudo apt-get install -y --no-install-recommends$$missing"; \
	  exit 1; \
	fi

test: safe opt asan
	cd $(SAFE_DIR) && ctest -j$(JOBS) --output-on-failure --timeout 300
	cd $(OPT_DIR) && ctest -L smoke -j$(JOBS) --output-on-failure --timeout 300
	cd $(ASAN_DIR) && ctest -j$(JOBS) --output-on-failure --timeout 300
	$(MAKE) fuzz-smoke

run: deps
	$(OPT_CONFIGURE)
	cmake --build $(OPT_DIR) -j$(JOBS) --target growfit
	rm -rf $(RUN_DIR) && mkdir -p $(RUN_DIR)
	cp $(OPT_DIR)/examples/growfit/growfit examples/growfit/growfit.dat $(RUN_DIR)/
	cd $(RUN_DIR) && ./growfit

safe: deps
	cmake -S . -B $(SAFE_DIR) -DMORVIL_SAFE_BUILD=ON -DMORVIL_SANITIZE=OFF \
	      -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(SAFE_DIR) -j$(JOBS)

opt: deps
	$(OPT_CONFIGURE)
	cmake --build $(OPT_DIR) -j$(JOBS)

asan: deps
	cmake -S . -B $(ASAN_DIR) -DMORVIL_SAFE_BUILD=ON -DMORVIL_SANITIZE=ON \
	      -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(ASAN_DIR) -j$(JOBS)

clean:
	rm -rf build

# The fuzz targets (tests/fuzz) need clang and its libFuzzer runtime: without
# clang++ they are skipped here, without the runtime CMake skips them.
FUZZ_DIR := build/fuzz
FUZZ_SECONDS ?= 600
CLANGXX := $(shell command -v clang++ 2>/dev/null)

.PHONY: fuzz-tree fuzz-smoke fuzz

fuzz-tree:
ifeq ($(CLANGXX),)
	@echo "clang++ not found: fuzz targets skipped"
else
	cmake -S . -B $(FUZZ_DIR) -DCMAKE_CXX_COMPILER=$(CLANGXX) -DMORVIL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	      -DMORVIL_FUZZ_SECONDS=$(FUZZ_SECONDS)
	cmake --build $(FUZZ_DIR) -j$(JOBS)
endif

fuzz-smoke: fuzz-tree
ifneq ($(CLANGXX),)
	cd $(FUZZ_DIR) && ctest -j$(JOBS) --output-on-failure --timeout 300
endif

fuzz: fuzz-tree
ifneq ($(CLANGXX),)
	cmake --build $(FUZZ_DIR) --target fuzz_run
endif
