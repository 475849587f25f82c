# make run: install what is missing, build, play the bundled show.
# make test: install what is missing, build, run every test.
# make install: build, then install the player, its data and plug-ins, and the plug-in SDK under PREFIX.
# make test-sanitize: the whole suite built by clang with the address, leak and undefined-behaviour sanitizers.
# make fuzz: build the fuzz harnesses in that same build and run each for FUZZ_SECONDS on its seed corpus (or
# until FUZZ_RUNS executions, when given).
# make package: build the Debian package (build-package/vexa_VERSION_ARCH.deb); make test-package tests it.
# make docs: build the player and render the guide's pictures (docs/pictures) from the shows in docs/.
# make soak: play a looping show in real time under the thread sanitizer for SOAK_SECONDS (default an hour).
BUILD := build
# The sanitized build is clang's and instruments everything for the fuzz harnesses too, so that one build serves
# the sanitized suite and the fuzzers.
SANITIZE_BUILD := build-sanitize
JOBS ?= $(shell nproc)
# Tests draw with llvmpipe, which spreads each frame over every core, and some wait on real time: half the cores
# (at least two) run tests at once, so that timing-sensitive tests are not starved.
TEST_JOBS ?= $(shell n=$$(( $(JOBS) / 2 )); echo $$(( n < 2 ? 2 : n )))
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
PACKAGE_BUILD := build-package
# What `make run` needs before its first picture: the player, the plug-in and the assembled show.
RUN_TARGETS := vexa tegula example_show
# Ninja where it is installed, for new build folders only (a folder keeps the generator it was made with).
generator = $(if $(wildcard $(1)/CMakeCache.txt),,$(if $(shell command -v ninja),-G Ninja))
SOAK_BUILD := build-tsan
SOAK_SECONDS ?= 3600

.PHONY: all deps configure build run test install test-sanitize fuzz docs soak package test-package clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake $(call generator,$(BUILD)) -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: configure
	@cmake --build $(BUILD) -j$(JOBS) --target $(RUN_TARGETS)
	@scripts/play-example $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(TEST_JOBS)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

sanitize_configure = cmake $(call generator,$(SANITIZE_BUILD)) -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DVEXA_FUZZ=ON >/dev/null

# SANITIZE_TARGETS and SANITIZE_TESTS (a ctest -R pattern) narrow it to a part of the suite; SANITIZE_EXCLUDE (a
# ctest -E pattern) leaves tests out.
test-sanitize: deps
	@$(sanitize_configure)
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS) $(if $(SANITIZE_TARGETS),--target $(SANITIZE_TARGETS))
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j$(TEST_JOBS) $(if $(SANITIZE_TESTS),-R '$(SANITIZE_TESTS)') \
	  $(if $(SANITIZE_EXCLUDE),-E '$(SANITIZE_EXCLUDE)')

fuzz: deps
	@$(sanitize_configure)
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS) --target fuzz_all
	@tools/fuzz/run $(SANITIZE_BUILD) $(FUZZ_SECONDS)

docs: configure
	@cmake --build $(BUILD) -j$(JOBS) --target vexa guide_shows
	@scripts/make-gallery $(BUILD)

soak: deps
	@cmake $(call generator,$(SOAK_BUILD)) -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_TSAN=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(SOAK_BUILD) -j$(JOBS) --target vexa
	@tools/soak/soak $(SOAK_BUILD)/core/vexa $(SOAK_SECONDS)

# The Debian package: a build of its own for prefix /usr that knows no build tree, installed into a staging
# folder and packed; `make test-package` installs it into a scratch root and plays the example show from there.
package: deps
	@cmake $(call generator,$(PACKAGE_BUILD)) -S . -B $(PACKAGE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_INSTALL_PREFIX=/usr -DVEXA_PACKAGE=ON >/dev/null
	@cmake --build $(PACKAGE_BUILD) -j$(JOBS)
	@scripts/make-package $(PACKAGE_BUILD)

test-package: package
	@scripts/test-package $(PACKAGE_BUILD)/vexa_*.deb

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(SOAK_BUILD) $(PACKAGE_BUILD)
