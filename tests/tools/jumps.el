;; Runs the check as M-x compile does, waits for it, follows every finding with next-error and
;; writes where point landed, one line each: file|line|column|the text from point to the line
;; end. The column counts characters from the line's start, a tab as one, as the report does. The arguments: the command, the output file name, and "alone" to read the report with
;; the spelvane entry alone instead of with all of Emacs's own entries too.
(require 'compile)
(when (equal (nth 2 command-line-args-left) "alone")
  (setq compilation-error-regexp-alist '(spelvane)))
(let* ((command (nth 0 command-line-args-left))
       (out (expand-file-name (nth 1 command-line-args-left)))
       (dir default-directory)
       (buf (compile command))
       (lines nil))
  (setq command-line-args-left nil)
  (while (get-buffer-process buf) (accept-process-output nil 0.1))
  ;; next-error signals when there is no further finding.
  (ignore-errors
    (while t
      (next-error)
      ;; Without a command loop the file is shown in the selected window, not made current.
      (with-current-buffer (window-buffer (selected-window))
        (goto-char (window-point))
        (push (format "%s|%d|%d|%s" (file-relative-name buffer-file-name dir)
                      (line-number-at-pos) (1+ (- (point) (line-beginning-position)))
                      (buffer-substring-no-properties (point) (line-end-position)))
              lines))))
  (with-temp-file out (dolist (l (nreverse lines)) (insert l "\n"))))
