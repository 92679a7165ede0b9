# Front door: make (build), make run (try it on a demo drive), make test (everything).
# Each target first runs scripts/setup.sh with the part of the set-up it needs.
BUILD   ?= build
JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all build setup run test unit e2e asan fuzz lint bench deb screenshot install clean

all: build

setup:
	@scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: setup
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target hopscotter
	@scripts/run_demo.sh $(BUILD)

unit: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L unit

e2e: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -L e2e

test:
	@scripts/setup.sh test
	@$(MAKE) --no-print-directory build
	@scripts/test_all.sh $(BUILD)

asan:
	@scripts/setup.sh
	@cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DHS_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	@cd build-asan && ctest --output-on-failure -j $(JOBS) -L unit

fuzz:
	@scripts/setup.sh fuzz
	@scripts/fuzz.sh $${FUZZ_SECONDS:-60}

lint:
	@scripts/setup.sh lint
	@scripts/lint.sh $(BUILD)

bench:
	@scripts/setup.sh bench
	@scripts/bench.sh

# The Debian package, built from a copy of the checkout: build-deb/hopscotter_<version>_<arch>.deb
deb:
	@scripts/setup.sh deb
	@scripts/deb.sh build-deb

screenshot: build
	@scripts/screenshot.sh $(BUILD)

install: build
	@cmake --install $(BUILD) $(if $(PREFIX),--prefix $(PREFIX))

clean:
	rm -rf $(BUILD) build-asan build-fuzz build-bench build-bench-static build-bench-deb build-static build-deb
