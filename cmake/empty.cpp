// Placeholder so a subsystem library without modules still builds.
