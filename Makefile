# Thin wrappers around the CMake presets and the CI script.
.PHONY: all run user check check-sanitize check-release ci bench bench-quick bench-suggest compare \
        fuzz clean

all:
	cmake --preset dev >/dev/null && cmake --build --preset dev

# Builds only the checker and the English word list, in the build for users (no tests).
run:
	cmake --preset user >/dev/null && cmake --build --preset user --target Spelvane english_word_list
	cd examples && ../build/user/Spelvane -c sample.tex -i ../data/Spelvane.inf -l ../build/sample.twl \
		../build/user/data/english.twl personal.twl
	@echo "unknown words collected in build/sample.twl:" && cat build/sample.twl

# The build for users and the Debian package: no tests, no GoogleTest, no Google Benchmark.
user:
	cmake --workflow --preset user

# Debug build with AddressSanitizer (leaks too) and UndefinedBehaviorSanitizer, every test.
check:
	cmake --workflow --preset dev

# The dev build has the sanitizers; kept so that the old name still works.
check-sanitize: check

# The optimised build (-O2, link-time optimisation) and the same tests.
check-release:
	cmake --workflow --preset release

# What CI runs, without installing packages; warnings are errors.
ci:
	bash .ci/run lint dev release user bench fuzz

bench:
	cmake --preset release >/dev/null && cmake --build --preset release
	./build/release/bench/library_bench && bench/check_bench.sh build/release/Spelvane
	bench/active_bench.sh build/release/Spelvane
	./build/release/bench/masks_bench

# The benchmarks once each, briefly: shows that they run, not how fast.
bench-quick:
	cmake --preset release >/dev/null && cmake --build --preset release
	./build/release/bench/library_bench --benchmark_min_time=0.01
	./build/release/bench/masks_bench --benchmark_min_time=0.01
	./build/release/bench/split_floor data/Spelvane.inf examples/sample.tex
	CHECK_BENCH_QUICK=1 bench/check_bench.sh build/release/Spelvane
	printf 'teh\nMarchen\n' | ./build/release/bench/suggest_bench build/release/data/english.twl \
	  build/release/data/english-common.twl

# The suggestions beside aspell and hunspell on codespell's misspellings and German typos
# (needs codespell, aspell, aspell-en, aspell-de, hunspell); not part of bench or CI.
bench-suggest:
	bench/suggest/run.sh build/release

# The checker beside wc -w and aspell on the corpus of real TeX files; not part of bench or CI.
compare:
	cmake --preset release >/dev/null && cmake --build --preset release
	bench/compare.sh build/release/Spelvane

# Every fuzz target for five minutes (CI runs each for 15 seconds).
fuzz:
	fuzz/run.sh 300

clean:
	rm -rf build
