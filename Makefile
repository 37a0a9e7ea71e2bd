# Thin wrappers around the CMake presets.
.PHONY: all run check check-sanitize ci bench compare clean

all:
	cmake --preset dev >/dev/null && cmake --build --preset dev

run: all
	cd examples && ../build/dev/Spelvane -c sample.tex -i sample.inf -l ../build/sample.twl \
		english.twl personal.twl
	@echo "unknown words collected in build/sample.twl:" && cat build/sample.twl

check:
	cmake --workflow --preset dev

check-sanitize:
	cmake --workflow --preset sanitize

ci:
	cmake --workflow --preset ci
	cmake --workflow --preset ci-sanitize

bench:
	cmake --workflow --preset release
	./build/release/bench/library_bench && bench/check_bench.sh build/release/Spelvane

# The checker beside wc -w and aspell on the corpus of real TeX files; not part of bench or CI.
compare:
	cmake --workflow --preset release
	bench/compare.sh build/release/Spelvane

clean:
	rm -rf build
