rem the batch file of the last run
