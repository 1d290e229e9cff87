# The two commands of the README are `make run` and `make test`; both do all
# the set-up they need on a fresh Debian 12 machine.
BUILD_DIR ?= build
STAMPS := $(BUILD_DIR)/.stamps
JOBS ?= $(shell nproc)

.PHONY: all deps page host build run test test-host test-page test-e2e bench clean

all: build

$(STAMPS)/deps: scripts/install-deps
	scripts/install-deps
	@mkdir -p $(STAMPS) && touch $@

$(STAMPS)/npm: package-lock.json $(STAMPS)/deps
	npm ci --no-audit --no-fund
	@mkdir -p $(STAMPS) && touch $@

deps: $(STAMPS)/deps $(STAMPS)/npm

page: deps
	npx tsc --noEmit -p tsconfig.json
	npx vite build --logLevel warn

host: deps page
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD_DIR) -j $(JOBS)

build: page host

run: build
	scripts/run-program $(BUILD_DIR)/quenlow

test: build test-host test-page test-e2e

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
	scripts/with-display node bench/http_throughput.mjs

clean:
	rm -rf $(BUILD_DIR) dist
