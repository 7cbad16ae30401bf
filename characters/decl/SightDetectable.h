#pragma once

// Declared ahead of its definition so that the event hub can pass it by reference.
namespace Detectable {
class SightDetectable;
}
