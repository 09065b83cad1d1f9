#pragma once

// A process-wide object of class T, created during static initialisation (before main) and
// destroyed at exit in the reverse order of creation. T derives from BkSingleton<T> and is
// default-constructible.
template <class T>
class BkSingleton {
public:
  static T* Instance() {
    // Constructed on the first call; its destructor joins the exit list at that moment.
    static T object;
    s_creator.DoNothing();
    return &object;
  }

protected:
  BkSingleton() = default;
  ~BkSingleton() = default;

private:
  // Its static member below is initialised during static initialisation and calls Instance();
  // DoNothing() makes Instance() refer to it, so every singleton that is used gets a creator.
  class ObjectCreator {
  public:
    ObjectCreator() { BkSingleton<T>::Instance(); }
    void DoNothing() const {}
  };
  static ObjectCreator s_creator;
};

template <class T>
typename BkSingleton<T>::ObjectCreator BkSingleton<T>::s_creator;
