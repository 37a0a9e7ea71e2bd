@echo off
rem Checks $F with Spelvane; the editor opens the report only when it has findings.
rem The report and the word list of unknown words go beside the TeX file.
rem An errorlevel test holds for that status or more, so the tests go from high to low:
rem 253 to 255 the check failed, 2 findings, 1 an invalid info file, 0 no findings.
Spelvane -c -f -e -o $D$P$N.out -l $D$P$N.twl $F german.twl own.twl
if errorlevel 3 goto failed
if errorlevel 2 goto report
if errorlevel 1 goto failed
echo No findings in $F
goto wait
:report
q $D$P$N.out
goto end
:failed
echo Spelvane could not check $F
:wait
pause
:end
