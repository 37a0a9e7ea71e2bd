;;; eglot_test.el --- Emacs with eglot and the recipe of editors/, in batch  -*- lexical-binding: t -*-
;; Opens the document, waits for the diagnostics and compares their places (after a tab and
;; after ä, in characters), applies a suggestion, "ignore in this document" and "add to the
;; personal list", and writes what it saw into the result file. Environment as for the Neovim
;; test.
(require 'eglot)
(require 'cl-lib)
(load (getenv "RECIPE"))
(setq eglot-server-programs
      (cons `((latex-mode tex-mode plain-tex-mode)
              . (,(getenv "SPELVANE_LSP") "-i" ,(getenv "INFO") "-l" ,(getenv "PERSONAL")
                 ,(getenv "LIST")))
            (cdr eglot-server-programs)))
(setq eglot-sync-connect t)

(defvar result-lines nil)
(defun note (text) (setq result-lines (append result-lines (list text))))

(defun wait-for (what test)
  (let ((deadline (+ (float-time) 20)))
    (while (and (not (funcall test)) (< (float-time) deadline))
      (accept-process-output nil 0.05))
    (unless (funcall test) (note (concat "timed out waiting for " what)))))

(defun diagnostics ()
  (let (out)
    (dolist (d (flymake-diagnostics))
      (let ((beg (flymake-diagnostic-beg d)) (end (flymake-diagnostic-end d)))
        (save-excursion
          (goto-char beg)
          (push (format "%d:%d-%d %s" (1- (line-number-at-pos beg))
                        (- beg (line-beginning-position)) (- end (line-beginning-position))
                        (flymake-diagnostic-text d))
                out))))
    (mapconcat #'identity (sort out #'string<) "|")))

(defun apply-action (line col title)
  (goto-char (point-min))
  (forward-line (1- line))
  (forward-char col)
  (let ((last-nonmenu-event ?\r))
    (cl-letf (((symbol-function 'completing-read)
               (lambda (_prompt items &rest _)
                 (or (car (assoc title items)) (progn (note (concat "no code action " title)) "")))))
      (eglot-code-actions (point) (point) nil t))))

(defun line-text (n)
  (save-excursion (goto-char (point-min)) (forward-line (1- n))
                  (buffer-substring-no-properties (line-beginning-position) (line-end-position))))

(find-file (getenv "DOC"))
(latex-mode)
(eglot '(latex-mode) (or (project-current) (cons 'transient default-directory)) 'eglot-lsp-server
       (cdr (car eglot-server-programs)) "latex")
(wait-for "the diagnostics" (lambda () (>= (length (flymake-diagnostics)) 3)))
(note (concat "opened " (diagnostics)))
;; Eglot sends a change when Emacs is idle, which a batch run never is: send it as its timer would.
(apply-action 2 7 "Change to text")
(wait-for "the suggestion" (lambda () (string-match-p "text and" (line-text 2))))
(note (concat "suggestion " (line-text 2)))
(eglot--signal-textDocument/didChange)
(wait-for "the check after the suggestion" (lambda () (not (string-match-p "tezt" (diagnostics)))))
(note (concat "changed " (diagnostics)))
(apply-action 1 7 "Ignore teh in this document")
(wait-for "the declaration" (lambda () (equal (line-text 1) "% spelvane: words teh")))
(note (concat "ignored " (line-text 1)))
(eglot--signal-textDocument/didChange)
(wait-for "the check after the declaration"
          (lambda () (not (string-match-p "word teh" (diagnostics)))))
(note (concat "declared " (diagnostics)))
(goto-char (point-min))
(search-forward "Käse")
(apply-action (line-number-at-pos) 2 "Add Käse to the personal list")
(wait-for "the personal list" (lambda () (not (string-match-p "Käse" (diagnostics)))))
(note (concat "added " (if (equal (diagnostics) "") "nothing left" (diagnostics))))
(note (concat "personal "
              (with-temp-buffer
                (insert-file-contents (getenv "PERSONAL"))
                (mapconcat #'identity (split-string (buffer-string) "\n" t) "|"))))
(with-temp-file (getenv "RESULT")
  (set-buffer-file-coding-system 'utf-8-unix)
  (insert (mapconcat #'identity result-lines "\n") "\n"))
(let ((kill-buffer-query-functions nil)) (ignore-errors (eglot-shutdown (eglot-current-server))))
(kill-emacs 0)
