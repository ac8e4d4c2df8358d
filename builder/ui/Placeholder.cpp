// Keeps the library whole until its first window lands.
