# make run: install what is missing, build, play the bundled show.
# make test: install what is missing, build, run every test.
# make install: build, then install the player, its data and plug-ins, and the plug-in SDK under PREFIX.
# make test-sanitize: the whole suite built with the address, leak and undefined-behaviour sanitizers.
# make fuzz: build the fuzz harnesses with clang and run each for FUZZ_SECONDS on its seed corpus (or until
# FUZZ_RUNS executions, when given).
# make docs: build the player and render the guide's pictures (docs/pictures) from the shows in docs/.
# make soak: play a looping show in real time under the thread sanitizer for SOAK_SECONDS (default an hour).
BUILD := build
SANITIZE_BUILD := build-sanitize
FUZZ_BUILD := build-fuzz
JOBS ?= 2
PREFIX ?= /usr/local
FUZZ_SECONDS ?= 60
SOAK_BUILD := build-tsan
SOAK_SECONDS ?= 3600

.PHONY: all deps configure build run test install test-sanitize fuzz docs soak clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@scripts/play-example $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

# SANITIZE_TARGETS and SANITIZE_TESTS (a ctest -R pattern) narrow it to a part of the suite; SANITIZE_EXCLUDE (a
# ctest -E pattern) leaves tests out.
test-sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j$(JOBS) $(if $(SANITIZE_TARGETS),--target $(SANITIZE_TARGETS))
	@cd $(SANITIZE_BUILD) && ctest --output-on-failure -j$(JOBS) $(if $(SANITIZE_TESTS),-R '$(SANITIZE_TESTS)') \
	  $(if $(SANITIZE_EXCLUDE),-E '$(SANITIZE_EXCLUDE)')

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_FUZZ=ON >/dev/null
	@cmake --build $(FUZZ_BUILD) -j$(JOBS) --target fuzz_all
	@tools/fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

docs: configure
	@cmake --build $(BUILD) -j$(JOBS) --target vexa guide_shows
	@scripts/make-gallery $(BUILD)

soak: deps
	@cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_TSAN=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(SOAK_BUILD) -j$(JOBS) --target vexa
	@tools/soak/soak $(SOAK_BUILD)/core/vexa $(SOAK_SECONDS)

clean:
	@rm -rf $(BUILD) $(SANITIZE_BUILD) $(FUZZ_BUILD) $(SOAK_BUILD)
