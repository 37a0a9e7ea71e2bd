copy   D:\WEB/HOMEPAGE10.HTML D:\WEB/HOMEPAGE.BAK
drive [D:] directory [\WEB/] base [HOMEPAGE] extension [.HTM]
