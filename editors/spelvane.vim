" Spelvane in Vim: put these two lines into ~/.vim/after/ftplugin/tex.vim (or :source this
" file); then ":make english.twl" checks the file being edited with the word lists named,
" ":copen" lists the report and ":cnext" jumps to the next finding. ":make -s english.twl"
" adds suggestions to the unknown words ("teh -> the, ten"), which the message keeps; -n: no
" word list of unknown words is left beside the text.
setlocal makeprg=Spelvane\ -c\ -f\ -n\ %:S\ $*
setlocal errorformat=%f:%l:%c:%m,%-G%.%#
