copy $F $D$P$N.BAK
drive [$D] directory [$P] base [$N] extension [$E]
dollar [$$] other [$x] lower case [$f$d$p$n$e] blank [$ ] no rescan [$$N]
before a line end [$
before a carriage return and line feed [$
a stray carriage return [ab]
the last byte is a dollar: $