@echo off
rem Checks $F with Spelvane and opens the report in the editor.
rem The report and the word list of unknown words go beside the TeX file.
Spelvane -c -o $D$P$N.out -l $D$P$N.twl $F german.twl own.twl
if errorlevel 1 goto failed
q $D$P$N.out
goto end
:failed
echo Spelvane could not check $F
pause
:end
