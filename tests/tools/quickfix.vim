" Jumps to every valid quickfix entry in turn and writes where the cursor landed, one line
" each: file|line|column|the text from the cursor to the line end.
function! WriteJumps(out) abort
  let lines = []
  let n = 0
  for e in getqflist()
    let n += 1
    if !e.valid
      continue
    endif
    execute 'cc' n
    call add(lines, bufname('%') . '|' . line('.') . '|' . col('.') . '|' . getline('.')[col('.') - 1 :])
  endfor
  call writefile(lines, a:out)
endfunction
