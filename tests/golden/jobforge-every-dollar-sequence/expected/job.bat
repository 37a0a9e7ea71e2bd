copy C:\TEX\PAPER.TEX C:\TEX\PAPER.BAK
drive [C:] directory [\TEX\] base [PAPER] extension [.TEX]
dollar [$] other [x] lower case [fdpne] blank [ ] no rescan [$N]
before a line end [
before a carriage return and line feed [
a stray carriage return [ab]
the last byte is a dollar: 