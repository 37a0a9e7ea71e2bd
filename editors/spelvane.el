;; Spelvane in Emacs: load this file or put it into your init file; then
;; "M-x compile RET Spelvane -c -f paper.tex english.twl RET" checks the text and
;; "M-g n" (next-error) jumps to each finding in turn; with -s the line of an unknown word
;; names suggestions ("teh -> the, ten").
(with-eval-after-load 'compile
  (add-to-list 'compilation-error-regexp-alist 'spelvane)
  (add-to-list 'compilation-error-regexp-alist-alist
               '(spelvane "^\\([^:\n]+\\):\\([0-9]+\\):\\([0-9]+\\):" 1 2 3 1)))
