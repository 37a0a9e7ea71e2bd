;; Spelvane's language server in Emacs with eglot: load this file or put it into your init
;; file; then "M-x eglot" in a LaTeX buffer shows the findings through Flymake, and
;; "M-x eglot-code-actions" on one offers its suggestions, "Add ... to the personal list" and
;; "Ignore ... in this document". Name your info file and word lists in the command.
(with-eval-after-load 'eglot
  (add-to-list 'eglot-server-programs
               '((latex-mode tex-mode plain-tex-mode) . ("spelvane-lsp" "english.twl"))))
