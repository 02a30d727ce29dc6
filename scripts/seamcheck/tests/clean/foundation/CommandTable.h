// The home of the command numbers.
constexpr unsigned cmdProductCaption = 60892;
constexpr unsigned cmdShowAssistance = 60894;
constexpr unsigned cmdLast = 61085;
