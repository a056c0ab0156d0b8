// Placeholder until the host layer sources land.
