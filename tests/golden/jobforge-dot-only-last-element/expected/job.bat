copy C:\TEX\.. C:\TEX\...BAK
drive [C:] directory [\TEX\..] base [] extension []
