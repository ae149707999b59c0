// Keeps the resource library non-empty until the first resource file exists.
