# Thin wrappers around the CMake presets.
.PHONY: all run check check-sanitize ci bench clean

all:
	cmake --preset dev >/dev/null && cmake --build --preset dev

run: all
	cp examples/english.twl build/merged.twl
	cd build && ./dev/Spelvane -m merged.twl ../examples/personal.twl && cat merged.twl

check:
	cmake --workflow --preset dev

check-sanitize:
	cmake --workflow --preset sanitize

ci:
	cmake --workflow --preset ci
	cmake --workflow --preset ci-sanitize

bench:
	cmake --workflow --preset release
	./build/release/bench/library_bench

clean:
	rm -rf build
