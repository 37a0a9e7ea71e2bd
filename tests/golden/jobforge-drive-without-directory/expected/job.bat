copy A:PAPER A:PAPER.BAK
drive [A:] directory [] base [PAPER] extension []
