// Placeholder source for targets whose code all comes from libraries.
