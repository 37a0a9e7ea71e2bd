" Spelvane in Vim: put these two lines into ~/.vim/after/ftplugin/tex.vim (or :source this
" file); then ":make english.twl" checks the file being edited with the word lists named,
" ":copen" lists the report and ":cnext" jumps to the next finding. ":make -s english.twl"
" adds suggestions to the unknown words ("teh -> the, ten"), which the message keeps.
setlocal makeprg=Spelvane\ -c\ -f\ %:S\ $*
setlocal errorformat=%f:%l:%c:%m,%-G%.%#
