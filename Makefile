# `make test` builds both deliverable modes and runs every test on the safe
# build plus the smoke set on the optimised build; `make run` builds the
# optimised mode and runs the example program.
JOBS ?= $(shell nproc)
SAFE_DIR := build/safe
OPT_DIR := build/opt

.PHONY: test run safe opt clean

test: safe opt
	cd $(SAFE_DIR) && ctest -j$(JOBS) --output-on-failure --timeout 300
	cd $(OPT_DIR) && ctest -L smoke -j$(JOBS) --output-on-failure --timeout 300

run: opt
	$(OPT_DIR)/examples/demo/demo

safe:
	cmake -S . -B $(SAFE_DIR) -DMORVIL_SAFE_BUILD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(SAFE_DIR) -j$(JOBS)

opt:
	cmake -S . -B $(OPT_DIR) -DMORVIL_SAFE_BUILD=OFF -DCMAKE_BUILD_TYPE=Release
	cmake --build $(OPT_DIR) -j$(JOBS)

clean:
	rm -rf build
