copy C:\MY.DIR\FILE C:\MY.DIR\FILE.BAK
drive [C:] directory [\MY.DIR\] base [FILE] extension []
