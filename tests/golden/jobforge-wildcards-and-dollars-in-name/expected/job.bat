copy $N\*.?$E $N\*.BAK
drive [] directory [$N\] base [*] extension [.?$E]
