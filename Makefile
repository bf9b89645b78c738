# Quick start: `make demo` builds what it runs and runs the installer on a demo
# payload; `make test` installs what the tests need and runs all of them.
SHELL := /bin/bash
FLAVOURS := x86 x64
JOBS ?= $(shell nproc)

.PHONY: all setup build test test-x64 test-x86 demo bench fuzz reproducible clean

all: build

setup:
	@tools/setup/packages.sh
	@tools/setup/deps.sh
	@tests/harness/wine-prefix.sh

# The two Windows flavours, then the native tree (the payload tool for Linux).
# VERSION=a.b.c.d stamps the installer's version (1.0.0.0 until given).
build: setup
	@for f in $(FLAVOURS) native; do JOBS=$(JOBS) VERSION=$(VERSION) tools/setup/build.sh $$f || exit 1; done

# Everything the tests need, then all tests: the native tool's, the x64 twin's
# suite, then the shipped 32-bit build's own suite (its i386 root, on a new
# machine, is built beside the rest).
test:
	@JOBS=$(JOBS) tools/setup/test.sh

# Day-to-day: the x64 suite alone.
test-x64:
	@JOBS=$(JOBS) tools/setup/test.sh x64

# Sets up and builds only what the demo runs, in the trees `make test` uses.
demo:
	@JOBS=$(JOBS) tools/demo/demo.sh

# The same commit gives the same shipped bytes: what ships is built again from
# a copy of the sources in another folder and compared byte for byte with
# build/ (tools/setup/reproducible.sh). Part of test.
reproducible: setup
	@JOBS=$(JOBS) tools/setup/reproducible.sh

# Every bench/*/run.sh; their figures go into docs/benchmarks.md (bench/record.sh).
bench: build
	@bench/record.sh

# The payload reader under libFuzzer and the sanitizers, FUZZ_SECONDS (600) per
# target; not part of test. Its findings become tests there.
fuzz:
	@tools/fuzz/run.sh

clean:
	rm -rf build/x86 build/x64 build/native out
