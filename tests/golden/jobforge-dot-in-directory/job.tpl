copy $F $D$P$N.BAK
drive [$D] directory [$P] base [$N] extension [$E]
echo not part of the batch file
