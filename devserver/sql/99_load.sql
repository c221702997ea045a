-- Loads the seed once every file is in (the seed calls functions of later files).
SELECT devserver.seed();
