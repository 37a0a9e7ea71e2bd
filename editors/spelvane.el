;; Spelvane in Emacs: load this file or put it into your init file; then
;; "M-x compile RET Spelvane -c -f -n paper.tex english.twl RET" checks the text and
;; "M-g n" (next-error) jumps to each finding in turn (-n: no word list of unknown words is
;; left beside the text); with -s the line of an unknown word names suggestions
;; ("teh -> the, ten"). A report column counts a tab as one, as Emacs does with
;; compilation-error-screen-columns nil (set here for every compilation buffer).
(with-eval-after-load 'compile
  (setq compilation-error-screen-columns nil)
  (add-to-list 'compilation-error-regexp-alist 'spelvane)
  (add-to-list 'compilation-error-regexp-alist-alist
               '(spelvane "^\\([^:\n]+\\):\\([0-9]+\\):\\([0-9]+\\):" 1 2 3 1)))
