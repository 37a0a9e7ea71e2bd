copy ..\PAPER.TEX ..\PAPER.BAK
drive [] directory [..\] base [PAPER] extension [.TEX]
