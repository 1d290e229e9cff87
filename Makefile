# The two commands of the README are `make run` and `make test`; both do all
# the set-up they need on a fresh Debian 12 machine.
BUILD_DIR ?= build
STAMPS := $(BUILD_DIR)/.stamps
JOBS ?= $(shell nproc)

.PHONY: all deps page host build run lint tidy test test-host test-page test-e2e bench clean

all: build

$(STAMPS)/deps: scripts/install-deps
	scripts/install-deps
	@mkdir -p $(STAMPS) && touch $@

$(STAMPS)/npm: package-lock.json $(STAMPS)/deps
	npm ci --no-audit --no-fund
	@mkdir -p $(STAMPS) && touch $@

deps: $(STAMPS)/deps $(STAMPS)/npm

# The page is type-checked and built again only when one of its inputs
# changed: a new dist/ would be embedded again and relink the programs, so a
# `make run` with nothing changed must leave it alone. The screenshots the
# e2e tests take are their output, not an input.
# The test pages are built apart into dist-testing/, which only the test
# program quenlow-testing embeds.
PAGE_INPUTS := $(shell find ui e2e tests/fixtures -path e2e/screenshots -prune -o -type f -print) package.json package-lock.json tsconfig.json vite.config.ts vite.testing.config.ts

$(STAMPS)/page: $(PAGE_INPUTS) $(STAMPS)/npm
	npx tsc --noEmit -p tsconfig.json
	npx vite build --logLevel warn
	npx vite build --config vite.testing.config.ts --logLevel warn
	@mkdir -p $(STAMPS) && touch $@

page: deps $(STAMPS)/page

# Configured once; the build itself configures again when a CMake file changes.
$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo

host: deps page $(BUILD_DIR)/CMakeCache.txt
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: page host

run: build
	scripts/run-program $(BUILD_DIR)/quenlow

# The page's dependency rules between its folders (eslint.config.js).
lint: deps
	npx eslint ui tools/eslint

# clang-tidy with the committed .clang-tidy over every source file of src/,
# JOBS at a time, with the compile commands of the CMake build; any finding
# fails it. Stamped: it runs again only when a file of src/ or the
# configuration changed.
TIDY_INPUTS := $(shell find src -type f) .clang-tidy CMakeLists.txt

$(STAMPS)/tidy: $(TIDY_INPUTS)
	run-clang-tidy -quiet -j $(JOBS) -p $(BUILD_DIR) '^$(CURDIR)/src/'
	@mkdir -p $(STAMPS) && touch $@

tidy: host $(STAMPS)/tidy

test: build lint tidy test-host test-page test-e2e

test-host:
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

test-page:
	scripts/with-display npx vitest run

test-e2e:
	scripts/with-display node --test --test-concurrency=1 e2e/

# Each benchmark prints its figures beside its floor, measured in the same run.
bench: build
	scripts/with-display node bench/run.mjs
	scripts/with-display node bench/bridge_roundtrip.mjs
	scripts/with-display node bench/sql-webview.mjs
	scripts/with-display node bench/large-data.mjs
	scripts/with-display node bench/http_throughput.mjs
	scripts/with-display node bench/transfer.mjs
	npx vitest run --config bench/vitest.sync.config.ts

clean:
	rm -rf $(BUILD_DIR) dist dist-testing
