# make run: install what is missing, build, play the bundled show.
# make test: install what is missing, build, run every test.
# make soak: play a looping show in real time under the thread sanitizer for SOAK_SECONDS (default an hour).
BUILD := build
JOBS ?= 2
SOAK_BUILD := build-tsan
SOAK_SECONDS ?= 3600

.PHONY: all deps configure build run test soak clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j$(JOBS)

run: build
	@scripts/play-example $(BUILD)/core/vexa

test: build
	@cd $(BUILD) && ctest --output-on-failure -j$(JOBS)

soak: deps
	@cmake -S . -B $(SOAK_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVEXA_TSAN=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(SOAK_BUILD) -j$(JOBS) --target vexa
	@tools/soak/soak $(SOAK_BUILD)/core/vexa $(SOAK_SECONDS)

clean:
	@rm -rf $(BUILD) $(SOAK_BUILD)
