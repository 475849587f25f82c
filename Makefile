# make run: install what is missing, build, play the bundled show.
# make test: install what is missing, build, run every test.
# make install: build, then install the player, its data and plug-ins, and the plug-in SDK under PREFIX.
BUILD := build
JOBS ?= 2
PREFIX ?= /usr/local

.PHONY: all deps configure build run test install clean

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

install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	@rm -rf $(BUILD)
