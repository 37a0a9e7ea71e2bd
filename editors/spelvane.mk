# Spelvane for make: "include spelvane.mk" in your Makefile, then "make spellcheck" checks every
# .tex file of the folder and stops on the first one with a report line ("make -k spellcheck"
# checks them all). Set SPELVANE_LISTS to your word lists, SPELVANE_INFO to an info file other
# than Spelvane.inf and SPELVANE_TEX to other files; for German texts
# "make spellcheck SPELVANE_INFO=german.inf SPELVANE_LISTS=german.twl".
SPELVANE ?= Spelvane
SPELVANE_LISTS ?= english.twl
SPELVANE_INFO ?=
SPELVANE_TEX ?= $(wildcard *.tex)

.PHONY: spellcheck $(addprefix spellcheck/,$(SPELVANE_TEX))
spellcheck: $(addprefix spellcheck/,$(SPELVANE_TEX))
$(addprefix spellcheck/,$(SPELVANE_TEX)): spellcheck/%:
	$(SPELVANE) -c -f -e -n $(if $(SPELVANE_INFO),-i $(SPELVANE_INFO)) $* $(SPELVANE_LISTS)
