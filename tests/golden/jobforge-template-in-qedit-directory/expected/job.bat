copy C:\TEX\PAPER.TEX C:\TEX\PAPER.BAK
drive [C:] directory [\TEX\] base [PAPER] extension [.TEX]
