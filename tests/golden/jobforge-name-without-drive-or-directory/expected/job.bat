copy PAPER PAPER.BAK
drive [] directory [] base [PAPER] extension []
