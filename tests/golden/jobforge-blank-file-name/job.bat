echo an old batch file
