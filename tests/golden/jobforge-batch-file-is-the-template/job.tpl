rem check $F
Spelvane -c $D$P$N$E
