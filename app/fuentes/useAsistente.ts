'use client';

// The add wizard's state and steps: open or close the panel, type the address, check it, edit the
// form the check filled and save the outlet.
import { useCallback, useRef, useState } from 'react';
import type { DiscoverResult, NuevoMedioInput } from '../lib/tipos';
import { textoError } from '../lib/shell';
import {
  MEDIO_NUEVO_VACIO,
  descubrimientoFallido,
  entradaNuevoMedio,
  formularioDesdeDescubrimiento,
  motivoNoGuardar,
  primeraSubregion,
} from '../lib/fuentes';

export const AVISO_SIN_DIRECCION = 'Pega la dirección web, feed RSS o canal de YouTube del medio.';

export interface Asistente {
  abierto: boolean;
  direccion: string;
  comprobando: boolean;
  resultado: DiscoverResult | null;
  guardando: boolean;
  form: NuevoMedioInput;
}

const INICIAL: Asistente = {
  abierto: false,
  direccion: '',
  comprobando: false,
  resultado: null,
  guardando: false,
  form: MEDIO_NUEVO_VACIO,
};

export function useAsistente(
  descubrir: (url: string) => Promise<DiscoverResult>,
  guardar: (input: NuevoMedioInput) => Promise<unknown>,
  avisar: (texto: string) => void,
) {
  const [estado, setEstado] = useState<Asistente>(INICIAL);
  // The number of the check whose answer is awaited; closing the panel or a newer check makes an
  // older answer stale, and a stale answer is dropped.
  const consulta = useRef(0);

  const cambiar = useCallback((c: Partial<Asistente>) => setEstado((e) => ({ ...e, ...c })), []);

  const alternarPanel = useCallback(() => {
    setEstado((e) => {
      if (!e.abierto) return { ...e, abierto: true };
      consulta.current++;
      return { ...e, abierto: false, resultado: null, comprobando: false };
    });
  }, []);

  /** Typing drops a shown result, and with it the form. */
  const escribir = useCallback((direccion: string) => cambiar({ direccion, resultado: null }), [cambiar]);

  const verificar = useCallback(
    async (direccionEscrita: string) => {
      const url = direccionEscrita.trim();
      if (!url) {
        avisar(AVISO_SIN_DIRECCION);
        return;
      }
      const n = ++consulta.current;
      cambiar({ resultado: null, comprobando: true });
      let r: DiscoverResult;
      try {
        r = await descubrir(url);
      } catch (error) {
        r = descubrimientoFallido(textoError(error));
      }
      if (n !== consulta.current) return;
      setEstado((e) => ({
        ...e,
        comprobando: false,
        resultado: r,
        form: r.ok ? formularioDesdeDescubrimiento(r, url) : e.form,
      }));
    },
    [avisar, cambiar, descubrir],
  );

  const campo = useCallback(<K extends keyof NuevoMedioInput>(clave: K, valor: NuevoMedioInput[K]) => {
    setEstado((e) => ({ ...e, form: { ...e.form, [clave]: valor } }));
  }, []);

  /** A new region starts at its first real subregion. */
  const cambiarRegion = useCallback((region: string) => {
    setEstado((e) => ({ ...e, form: { ...e.form, region, subregion: primeraSubregion(region) } }));
  }, []);

  const enviar = useCallback(
    async (actual: Asistente) => {
      const motivo = motivoNoGuardar(actual.resultado, actual.form);
      if (motivo) {
        avisar(motivo);
        return;
      }
      cambiar({ guardando: true });
      try {
        await guardar(entradaNuevoMedio(actual.form));
        consulta.current++;
        setEstado((e) => ({ ...e, guardando: false, abierto: false, form: MEDIO_NUEVO_VACIO, resultado: null, direccion: '' }));
      } catch (error) {
        cambiar({ guardando: false });
        avisar(textoError(error));
      }
    },
    [avisar, cambiar, guardar],
  );

  return { estado, alternarPanel, escribir, verificar, campo, cambiarRegion, enviar };
}

export type AccionesAsistente = ReturnType<typeof useAsistente>;
